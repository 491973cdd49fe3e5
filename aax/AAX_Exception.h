#pragma once

#include "aax/AAX_Results.h"

#include <set>
#include <string>

namespace AAX::Exception
{
/** The library's own exception: a description, the raising function and
    line (either may be empty) and the message composed from them. */
class Any
{
public:
    Any (std::string description, std::string function = {}, std::string line = {});
    Any (const Any&) = default;
    Any& operator= (const Any&) = default;
    virtual ~Any() = default;

    const std::string& Description() const { return description; }
    const std::string& Function() const { return function; }
    const std::string& Line() const { return line; }
    const std::string& What() const { return message; }

private:
    std::string description, function, line, message;
};

/** An unexpected result code, described as "NAME (code)". */
class ResultError : public Any
{
public:
    explicit ResultError (AAX_Result result);

    AAX_Result Result() const { return result; }

private:
    AAX_Result result;
};
}

/** Holds a result code and throws a ResultError (after a trace) the moment
    a code outside its accepted set is assigned to it. */
class AAX_CheckedResult
{
public:
    AAX_CheckedResult() = default;

    AAX_CheckedResult& operator= (AAX_Result result);

    AAX_Result Current() const { return current; }
    AAX_Result LastError() const { return lastError; }

private:
    void Check();

    AAX_Result current = AAX_SUCCESS;
    AAX_Result lastError = AAX_SUCCESS;
    std::set<AAX_Result> accepted { AAX_SUCCESS };
};
