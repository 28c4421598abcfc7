// A private X server for the whole test program, up before the first test
// and gone after the last. Listing the tests starts none.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>

#include "virtual_display.h"

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        try {
            display_ = std::make_unique<VirtualDisplay>();
        } catch (const std::exception& e) {
            FAIL() << "no virtual display: " << e.what();
        }
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<VirtualDisplay> display_;
};
