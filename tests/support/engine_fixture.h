/*
 * Builds the engine before each test body and destroys it while the log capture is still attached,
 * so lines logged during teardown are collected too.
 */
#pragma once
// A fresh engine per test, with the log captured.
#include <gtest/gtest.h>

#include <memory>

#include "platform/loop/engine.h"
#include "support/log_capture.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(std::make_unique<engine::Engine>()) {}
  ~EngineTest() override { engine.reset(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step();
  }
  engine::ObjectHandle Create(const char* name, engine::ObjectHandle parent = {}) {
    return engine->CreateObject(name, parent);
  }

  // Declared before engine, so it already listens while the engine is built.
  LogCapture log;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace testing_support
