#include "ui/editor/HeaderComponent.h"

namespace talvora
{
HeaderComponent::HeaderComponent()
{
    setName ("Header");
    setSize (980, 90);
}
}
