#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/credential_store.h"

// With no session bus the store fails; it never falls back to keeping secrets anywhere else.
TEST(SecretService, NoSessionBusFailsWithoutFallback) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string keep = saved != nullptr ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mv-test-bus", 1);
  auto store = mv::platform::make_secret_service_store("com.torvexa.mavrel-vault.cloud.test");
  auto r = store->read("litellm_key");
  auto w = store->write("litellm_key", "x");
  if (saved != nullptr)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), mv::core::ErrorKind::ConfigError);
  EXPECT_TRUE(r.error().text().starts_with("keyring init failed: ")) << r.error().text();
  ASSERT_FALSE(w.has_value());
}
