#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace talvora
{
class MEngine;

/** The binding between the editor's component tree and the engine. Every
    editor panel and engine-bound widget derives from it (the framework
    component first, EngineBase second). Attaching walks the owner's children,
    hands every EngineBase child the engine and attaches it in turn, then joins
    the engine's change-listener list once. Everything runs on the message
    thread. */
class EngineBase : public juce::ChangeListener
{
public:
    EngineBase() = default;
    /** Detaches when still attached. */
    ~EngineBase() override;

    /** The engine broadcast a change; nothing by default. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Binds this object and, through its children, every EngineBase
        descendant to engine. The caller sets owner and engine first. May run
        more than once: the listener entry stays single. */
    virtual void attach();
    /** Unbinds this object and its EngineBase descendants. */
    virtual void detach();
    /** Re-reads the engine state; nothing by default. */
    virtual void update() {}

    /** The engine of the editor tree; not owned. */
    MEngine* engine = nullptr;
    /** The component that carries this object (itself for a component). */
    juce::Component* owner = nullptr;
    bool attached = false;

private:
    JUCE_DECLARE_NON_COPYABLE (EngineBase)
};
}
