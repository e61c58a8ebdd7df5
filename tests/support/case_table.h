#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string_view>

// A fixture run once for each case of a table: `using Crowding = CaseTable<PortTest, CrowdCase>;`
template <typename Fixture, typename Case>
class CaseTable : public Fixture, public testing::WithParamInterface<Case> {};

// Cases that carry a `label` are listed and reported under it. GoogleTest finds PrintTo in the
// case type's own namespace, and the cases live in their file's unnamed one.
namespace {

template <typename Case>
concept LabelledCase = requires(const Case& c) {
    { c.label } -> std::convertible_to<std::string_view>;
};

template <LabelledCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << std::string_view(c.label);
}

}  // namespace
