/*
 * Copies a parameter identifier into its fixed buffer, cutting it to fit and reporting when it
 * does not fit.
 */
#include "aax/AAX_CParameterValue.h"

#include "aax/AAX_Trace.h"

#include <algorithm>
#include <cstring>

void AAX_CopyParameterIdentifier (const char* identifier, char (&buffer)[eParemeterDefaultMaxIdentifierSize])
{
    const std::size_t length = identifier != nullptr ? std::strlen (identifier) : 0;
    if (length >= std::size_t (eParemeterDefaultMaxIdentifierSize))
        AAXReportAssertion ("AAX_CParameter", 193, "len < eParemeterDefaultMaxIdentifierSize");

    // A 40-character identifier keeps 31 characters, with the NUL at buffer[31].
    const std::size_t kept = std::min (length, std::size_t (eParemeterDefaultMaxIdentifierSize - 1));
    if (kept > 0)
        std::memcpy (buffer, identifier, kept);
    buffer[kept] = '\0';
}
