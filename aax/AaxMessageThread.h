#pragma once

#include <juce_events/juce_events.h>

/** JUCE's message thread inside an AAX host, which runs no JUCE loop of its
    own: while any plug-in object holds a Use, one thread initialises JUCE's
    GUI side, takes the message manager and dispatches its messages. The
    last Use to go stops the thread and shuts JUCE's GUI side down. */
class AaxMessageThread
{
public:
    class Use
    {
    public:
        Use();
        ~Use();
        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;

        /** Runs the function on the message thread and waits for it. */
        void callOnMessageThread (const std::function<void()>& function) const;
    };
};
