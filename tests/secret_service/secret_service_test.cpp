#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cloud/provider_keys.h"
#include "lib/app.h"
#include "platform/credential_store.h"

// The real Secret Service store. This program runs only inside the private D-Bus session with
// an unlocked gnome-keyring that scripts/test.d/secret-service starts; ctest does not run it.

TEST(SecretService, WriteReadOverwriteAndMissing) {
  auto store = mv::platform::make_secret_service_store("com.torvexa.mavrel-vault.cloud.test");
  auto missing = store->read("absent_entry");
  ASSERT_TRUE(missing.has_value()) << missing.error().text();
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(store->write("litellm_key", "sk-first-value-é").has_value());
  auto first = store->read("litellm_key");
  ASSERT_TRUE(first.has_value()) << first.error().text();
  EXPECT_EQ(first->value_or("?"), "sk-first-value-é");

  ASSERT_TRUE(store->write("litellm_key", "").has_value());
  auto empty = store->read("litellm_key");
  ASSERT_TRUE(empty.has_value());
  ASSERT_TRUE(empty->has_value());  // an empty text is not a missing entry
  EXPECT_EQ(**empty, "");

  ASSERT_TRUE(store->write("litellm_key", "second").has_value());
  EXPECT_EQ(store->read("litellm_key")->value_or("?"), "second");
  // Another service name does not see the entry.
  auto other = mv::platform::make_secret_service_store("com.torvexa.other");
  EXPECT_FALSE(other->read("litellm_key")->has_value());

  ASSERT_TRUE(store->remove("litellm_key").has_value());
  EXPECT_FALSE(store->read("litellm_key")->has_value());
  EXPECT_TRUE(store->remove("litellm_key").has_value());
}

TEST(SecretService, ProviderKeyRoundTrip) {
  mv::lib::ManagedState state;  // the program's own store, under the cloud service name
  ASSERT_TRUE(mv::cloud::set_provider_api_key(state, "anthropic", "sk-ant-123").has_value());
  ASSERT_TRUE(mv::cloud::set_provider_api_key(state, "groq", "gsk_456").has_value());
  auto keys = mv::cloud::get_provider_api_keys(state);
  ASSERT_TRUE(keys.has_value()) << keys.error().text();
  EXPECT_EQ(*keys, (std::map<std::string, std::string>{{"anthropic", "sk-ant-123"}, {"groq", "gsk_456"}}));
  ASSERT_TRUE(mv::cloud::set_provider_api_key(state, "groq", "").has_value());
  keys = mv::cloud::get_provider_api_keys(state);
  EXPECT_EQ(*keys, (std::map<std::string, std::string>{{"anthropic", "sk-ant-123"}}));
  EXPECT_EQ(mv::cloud::set_provider_api_key(state, "bogus", "x").error().kind(), mv::core::ErrorKind::UnknownProvider);
  ASSERT_TRUE(mv::cloud::set_provider_api_key(state, "anthropic", "").has_value());
}
