#pragma once

#include <gtest/gtest.h>

#include "import_engine/VarPublics.h"

namespace testsupport {

// A test that works on this thread's import state: the state starts as at
// library load and is put back so afterwards, so no test sees another's values.
class EstadoDeHilo : public ::testing::Test {
  protected:
    void SetUp() override { engine::Estado() = engine::VarPublics(); }
    void TearDown() override { engine::Estado() = engine::VarPublics(); }

    engine::VarPublics& estado = engine::Estado();
};

}  // namespace testsupport
