/*
 * Checks that each host interface's virtual functions sit at the table slots that
 * ACF_HOST_INTERFACE_TABLE lists, and that calling a Transport through its raw table by number
 * lands in the matching recorded method. The first test reads slot numbers out of pointers to
 * virtual members. The second builds a Transport in a HostEnvironment, calls four entries by
 * index, and reads back the slot and version recorded for each call.
 */
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** The virtual-table entry a pointer to a virtual member function names
    (the Itanium C++ ABI stores 1 plus the entry's byte offset). */
template <typename Member>
std::size_t vtableEntry (Member member)
{
    // An Itanium pointer to a virtual member is a pointer-sized word holding 1 plus the entry's
    // byte offset, followed by a this adjustment. The static_assert stops the build if the layout
    // differs. On a 64-bit build, entry 3 is stored as 1 + 24 = 25, and (25 - 1) / 8 gives 3.
    struct { uintptr_t pointer; ptrdiff_t adjustment; } representation;
    static_assert (sizeof (Member) == sizeof (representation));
    std::memcpy (&representation, &member, sizeof (representation));
    return (representation.pointer - 1) / sizeof (void*);
}

TEST (AaxHostInterfaces, EverySlotIsItsVirtualTableEntry)
{
    EXPECT_EQ (0u, vtableEntry (&IACFUnknown::QueryInterface));
    EXPECT_EQ (1u, vtableEntry (&IACFUnknown::AddRef));
    EXPECT_EQ (2u, vtableEntry (&IACFUnknown::Release));

    int checked = 0;
// Each slot listed in the interface table expands to one check. The answer, parameters and
// arguments columns are not used here.
#define CHECK_SLOT(slot, answer, name, parameters, arguments) \
    EXPECT_EQ (std::size_t (slot), vtableEntry (&Interface::name)) << #name; \
    ++checked;
#define CHECK_INTERFACE(interface, base, slots, identifier) \
    {                                                       \
        using Interface = interface;                        \
        static_cast<void> (sizeof (Interface));             \
        SCOPED_TRACE (#interface);                          \
        slots (CHECK_SLOT)                                  \
    }
    // checked counts every expanded slot, so the bound of more than 100 fails if the table macro
    // expands to nothing.
    ACF_HOST_INTERFACE_TABLE (CHECK_INTERFACE)
#undef CHECK_INTERFACE
#undef CHECK_SLOT
    EXPECT_GT (checked, 100);
}

TEST (AaxHostInterfaces, ACallThroughEntryKReachesSlotK)
{
    aaxhost::HostEnvironment environment;
    auto& transport = environment.make<aaxhost::Transport>();
    IACFTransportV2* host = &transport;

    // Call the host the way a C caller would: through the table, by number.
    using SlotFunction = ACFRESULT (*) (IACFTransportV2*, void*);
    // The object's first word is its table pointer. Each entry is called as a plain function that
    // takes the object as its first argument.
    auto** table = *reinterpret_cast<SlotFunction**> (host);
    for (int slot : { 3, 12, 13, 16 })
        table[slot] (host, reinterpret_cast<void*> (0x40));

    ASSERT_EQ (4u, environment.calls.size());
    const int expected[] = { 3, 12, 13, 16 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (expected[i], environment.calls[i].slot);
        // Slots 13 and above must record version 2, and lower slots version 1.
        EXPECT_EQ (expected[i] >= 13 ? 2 : 1, environment.calls[i].version);
    }
}
}
