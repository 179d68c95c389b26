// Names for the cases of parameterised suites, so that every test has a readable name
// that stays the same from one build to the next.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace kestralo::test {

// `text` with each character that a test name cannot hold (anything but letters, digits
// and '_') made '_'.
inline std::string testName(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name generator of a suite whose cases carry a `name`.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return testName(info.param.name);
}

} // namespace kestralo::test
