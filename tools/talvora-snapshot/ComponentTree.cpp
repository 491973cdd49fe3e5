/*
 * Turns a component tree into nested JSON objects by recursing from the root, then writes the
 * result as one JSON text. Each node carries the component's dynamic class name, its bounds mapped
 * into the root's coordinates, and the state of the first recognised widget kind it matches.
 * Children come in the parent's child order.
 */
#include "ComponentTree.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace talvora::snapshot
{
namespace
{
juce::String className (const juce::Component& component)
{
    // typeid on a reference to a polymorphic class gives the dynamic type, so subclasses show
    // under their own names.
    const char* mangled = typeid (component).name();
    int status = 0;
    // The demangled text is malloc'ed, hence std::free; on failure status is non-zero and the
    // mangled name is used.
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : mangled);
    std::free (demangled);
    return name;
}

juce::var describe (juce::Component& root, juce::Component& component)
{
    auto* node = new juce::DynamicObject();
    node->setProperty ("class", className (component));
    node->setProperty ("name", component.getName());
    if (component.getComponentID().isNotEmpty())
        node->setProperty ("id", component.getComponentID());

    // The root reports its local bounds, so its origin is 0,0; every other component is mapped
    // into the root's coordinates.
    const auto bounds = &component == &root ? component.getLocalBounds()
                                            : root.getLocalArea (&component, component.getLocalBounds());
    node->setProperty ("bounds", juce::Array<juce::var> { bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight() });
    node->setProperty ("visible", component.isVisible());
    node->setProperty ("enabled", component.isEnabled());

    // The else-if chain records only the first kind that matches, with Slider checked first.
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        node->setProperty ("value", slider->getValue());
        node->setProperty ("text", slider->getTextFromValue (slider->getValue()));
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&component))
        node->setProperty ("toggle", button->getToggleState());
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (&component))
    {
        node->setProperty ("selectedId", combo->getSelectedId());
        node->setProperty ("text", combo->getText());
    }
    else if (auto* label = dynamic_cast<juce::Label*> (&component))
        node->setProperty ("text", label->getText());

    juce::Array<juce::var> children;
    for (auto* child : component.getChildren())
        children.add (describe (root, *child));
    node->setProperty ("children", children);
    // The var takes shared ownership of the reference-counted DynamicObject made above.
    return juce::var (node);
}
}

juce::var describeComponentTree (juce::Component& root)
{
    return describe (root, root);
}

bool writeComponentTree (juce::Component& root, const juce::File& file)
{
    // Replaces the whole file, and returns false when it cannot be written.
    return file.replaceWithText (juce::JSON::toString (describeComponentTree (root)) + "\n");
}
}
