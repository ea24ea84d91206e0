#pragma once

#include <sigc++/connection.h>

namespace velliper::test {

// A handler's connection that ends with its scope, so that a handler that
// captures locals is never called once they are gone.
class ScopedConnection {
 public:
  explicit ScopedConnection(sigc::connection connection) : connection_(connection) {}
  ~ScopedConnection() { connection_.disconnect(); }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

 private:
  sigc::connection connection_;
};

}  // namespace velliper::test
