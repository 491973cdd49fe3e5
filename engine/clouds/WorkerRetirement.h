#pragma once

#include <juce_core/juce_core.h>

namespace talvora
{
/** Ends every worker thread of a thread pool and waits for each to leave, as
    long as that takes. The pool's own destructor gives a worker 500 ms and
    then kills it, and a killed thread aborts the process: a background
    worker starved of the processor on a busy machine can miss those 500 ms.
    Once retired, the pool runs no job again; call this only when nothing will
    queue one, right before the pool is deleted. Not on the audio thread. */
void retireWorkers (juce::ThreadPool& pool);
}
