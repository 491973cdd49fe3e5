#include "ui/editor/EngineBase.h"

#include "engine/MEngine.h"

namespace talvora
{
EngineBase::~EngineBase()
{
    // Only the base part is left here: the walk reaches the children the
    // owner still holds, and this object leaves the engine's list.
    if (attached)
        EngineBase::detach();
}

void EngineBase::attach()
{
    if (owner != nullptr)
    {
        // The count is read once; a child removed meanwhile comes back null.
        const int numChildren = owner->getNumChildComponents();
        for (int i = 0; i < numChildren; ++i)
        {
            auto* child = owner->getChildComponent (i);
            if (auto* bound = dynamic_cast<EngineBase*> (child))
            {
                bound->owner = child;
                bound->engine = engine;
                bound->attach();
            }
        }
    }

    // The engine's listener list adds an object only once.
    if (engine != nullptr)
        engine->addChangeListener (this);
    attached = true;
}

void EngineBase::detach()
{
    if (owner != nullptr)
    {
        const int numChildren = owner->getNumChildComponents();
        for (int i = 0; i < numChildren; ++i)
            if (auto* bound = dynamic_cast<EngineBase*> (owner->getChildComponent (i)))
                bound->detach();
    }

    if (engine != nullptr)
        engine->removeChangeListener (this);
    attached = false;
}
}
