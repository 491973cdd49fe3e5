#include "ui/editor/EditorComponent.h"

namespace talvora
{
EditorComponent::EditorComponent()
{
    setSize (980, 529);
}
}
