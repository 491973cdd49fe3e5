/*
 * A scope for a HostEnvironment: the constructor hands the recording host's unknown to ACFStartup
 * and the destructor calls ACFShutdown, so a test's library calls fall between the two. traces and
 * assertions read the recorded Trace and ReportAssertion calls back out of the environment in call
 * order, stripping quotes from text arguments.
 */
#pragma once

#include "RecordingHost.h"
#include "aax/ACFExports.h"

#include <ostream>
#include <string>
#include <vector>

namespace aaxtest
{
/** A recording host the library has started up with: traces and assertion
    reports reach it until the session ends with ACFShutdown. */
class HostSession
{
public:
    HostSession() { ACFStartup (environment.host().unknown()); }
    ~HostSession() { ACFShutdown (nullptr); }

    /* Copying is deleted because a copy's destructor would call ACFShutdown a second time. */
    HostSession (const HostSession&) = delete;
    HostSession& operator= (const HostSession&) = delete;

    IACFUnknown* host() { return environment.host().unknown(); }

    struct Line
    {
        int64_t priority;
        std::string text;
        bool operator== (const Line& other) const { return priority == other.priority && text == other.text; }
    };

    /** The trace lines the host received, in order. */
    std::vector<Line> traces() const
    {
        std::vector<Line> lines;
        for (const auto* call : environment.callsTo ("Trace"))
            lines.push_back ({ call->arguments[0].integer, unquoted (call->arguments[1].text) });
        return lines;
    }

    /** The assertion reports: "label:line:condition:flag". */
    std::vector<std::string> assertions() const
    {
        std::vector<std::string> reports;
        /* Arguments 0 and 2 lose their quotes, while 1 and 3 are joined exactly as recorded. */
        for (const auto* call : environment.callsTo ("ReportAssertion"))
            reports.push_back (unquoted (call->arguments[0].text) + ":" + call->arguments[1].text + ":"
                               + unquoted (call->arguments[2].text) + ":" + call->arguments[3].text);
        return reports;
    }

    aaxhost::HostEnvironment environment;

private:
    static std::string unquoted (const std::string& text)
    {
        /* Only text of at least two characters that starts with a quote is cut, one character at
           each end, and the last character is not checked. "\"abc\"" becomes abc, and a lone quote
           is left as is. */
        return text.size() >= 2 && text.front() == '"' ? text.substr (1, text.size() - 2) : text;
    }
};

/* Lets GoogleTest print a Line as {priority, "text"} when comparing trace vectors fails. */
inline void PrintTo (const HostSession::Line& line, std::ostream* out)
{
    *out << "{" << line.priority << ", \"" << line.text << "\"}";
}
}
