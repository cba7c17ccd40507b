// Table tests whose cases carry a `name`: the name gtest gives each instance, and how it shows a
// failing case.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace named {

// The case's own name as the instance's name:
//   INSTANTIATE_TEST_SUITE_P(Texts, SomeTest, ::testing::ValuesIn(kCases), named::CaseName());
struct CaseName
{
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.name);
    }
};

template <typename Case>
concept HasName = requires(const Case &c, std::ostream &os)
{
    os << c.name;
};

// A failing case shown by its name rather than as the bytes of the struct. gtest finds a printer
// by argument-dependent lookup in the case's own namespace, usually a test file's anonymous one,
// so a file brings this in there with `using named::PrintTo;`. Being more constrained than gtest's
// catch-all PrintTo, it is the one chosen.
template <typename Case>
requires HasName<Case>
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace named
