#include "ui/editor/KeyboardComponent.h"

namespace talvora
{
KeyboardComponent::KeyboardComponent()
{
    setSize (925, 100);
}
}
