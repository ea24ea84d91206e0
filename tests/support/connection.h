#pragma once

#include <glib-object.h>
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

// The same for a handler connected to a GObject's signal.
class ScopedHandler {
 public:
  ScopedHandler(gpointer object, gulong id) : object_(object), id_(id) {}
  ~ScopedHandler() { g_signal_handler_disconnect(object_, id_); }
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

 private:
  gpointer object_;
  gulong id_;
};

}  // namespace velliper::test
