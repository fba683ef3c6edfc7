#pragma once

#include <gtest/gtest.h>
#include <string>

namespace quil::test {

// Names each instance of a table-driven test after the `name` field of its case.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& instance) const {
        return instance.param.name;
    }
};

} // namespace quil::test
