#pragma once
// A clean slate for each in-process program test: no form loaded, the
// program not ended, input boxes answered from a script.
#include "testing.h"

#include <gtest/gtest.h>

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { rt::testing::reset(); }
    void TearDown() override { rt::testing::reset(); }

    rt::testing::ScriptedDesktop desktop;
};
