// The task runtime and the events of the program, apart from the command table: the
// thread-sanitizer run builds these with the runtime alone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "lib/runtime.h"
#include "support/gate.h"

namespace {

using mv::lib::App;
using mv::test::Gate;
using nlohmann::json;
using namespace std::chrono_literals;

TEST(Runtime, ReusesIdleWorkersAndSurvivesBeingReleasedByItsOwnTask) {
  auto rt = std::make_shared<mv::lib::Runtime>();
  std::promise<void> first;
  rt->spawn([&] { first.set_value(); });
  first.get_future().wait();
  std::this_thread::sleep_for(200ms);  // the worker is idle again
  std::promise<void> second;
  rt->spawn([&] { second.set_value(); });
  second.get_future().wait();
  EXPECT_EQ(rt->threads(), 1u);

  // The last owner of the runtime goes away inside one of its tasks.
  std::promise<void> released;
  std::weak_ptr<mv::lib::Runtime> weak = rt;
  rt->spawn([keep = rt, &released]() mutable {
    keep.reset();
    released.set_value();
  });
  rt.reset();
  ASSERT_EQ(released.get_future().wait_for(10s), std::future_status::ready);
  for (int i = 0; i < 200 && !weak.expired(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(weak.expired());
}

TEST(Runtime, IdleWorkersEndThemselves) {
  mv::lib::Runtime rt(std::chrono::milliseconds(50));
  Gate gate;
  for (int i = 0; i < 8; ++i) rt.spawn([&] { gate.wait(); });
  ASSERT_TRUE(gate.wait_waiting(8));
  EXPECT_EQ(rt.threads(), 8u);
  gate.open();
  for (int i = 0; i < 400 && rt.threads() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(rt.threads(), 0u);
  // A task after that still gets a thread at once.
  std::promise<void> ran;
  rt.spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

TEST(Runtime, APileOfSlowTasksNeverTakesMoreThreadsThanTheCap) {
  mv::lib::Runtime rt(10s, 4);
  Gate gate;
  std::atomic<int> done{0};
  for (int i = 0; i < 40; ++i)
    rt.spawn([&] {
      gate.wait();
      ++done;
    });
  ASSERT_TRUE(gate.wait_waiting(4));
  // Room for the watcher to add workers past the cap if it would.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(rt.threads(), 4u);
  gate.open();
  for (int i = 0; i < 2000 && done < 40; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(done.load(), 40);
  EXPECT_LE(rt.threads(), 4u);
  EXPECT_GE(mv::lib::Runtime().max_threads(), 51u);  // the default cap leaves room for fifty slow calls
}

TEST(Runtime, TasksWaitingOnTheOutsideHoldNoWorker) {
  // A small cap, so that the old way (every waiting task holding a worker) would stall at once.
  mv::lib::Runtime rt(10s, 4);
  Gate reply;  // the "model": every waiting task waits for it inside a Wait
  std::atomic<int> finished{0};
  constexpr int kWaiting = 300;
  for (int i = 0; i < kWaiting; ++i)
    rt.spawn([&] {
      {
        mv::lib::Runtime::Wait wait;
        reply.wait();
      }
      ++finished;
    });
  // All of them wait at once, far past the cap.
  ASSERT_TRUE(reply.wait_waiting(kWaiting));
  EXPECT_EQ(rt.waiting(), static_cast<std::size_t>(kWaiting));

  // Quick tasks are still served while every one of them waits.
  for (int i = 0; i < 20; ++i) {
    std::promise<void> quick;
    rt.spawn([&] { quick.set_value(); });
    ASSERT_EQ(quick.get_future().wait_for(20s), std::future_status::ready) << i;
  }
  EXPECT_EQ(finished.load(), 0);

  // Tasks that compute rather than wait are still bounded by the cap.
  Gate busy;
  for (int i = 0; i < 20; ++i) rt.spawn([&] { busy.wait(); });
  ASSERT_TRUE(busy.wait_waiting(4));
  std::this_thread::sleep_for(30ms);  // room for the watcher to go past the cap if it would
  EXPECT_EQ(rt.threads() - rt.waiting(), 4u);

  reply.open();
  busy.open();
  for (int i = 0; i < 4000 && finished < kWaiting; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(finished.load(), kWaiting);
  EXPECT_EQ(rt.waiting(), 0u);
}

TEST(Runtime, AWaitOffTheWorkersChangesNothing) {
  mv::lib::Runtime rt;
  { mv::lib::Runtime::Wait wait; }  // on the test's own thread
  EXPECT_EQ(rt.waiting(), 0u);
  EXPECT_EQ(rt.threads(), 0u);
}

TEST(Runtime, ABatchHandsItsTasksOverTogether) {
  mv::lib::Runtime rt;
  std::atomic<int> ran{0};
  std::promise<void> other_thread;
  {
    mv::lib::Runtime::Batch batch(rt);
    for (int i = 0; i < 5; ++i) rt.spawn([&] { ++ran; });
    // Spawns from another thread are not held by this thread's batch.
    std::thread([&] { rt.spawn([&] { other_thread.set_value(); }); }).join();
    EXPECT_EQ(other_thread.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(batch.held(), 5u);
    EXPECT_EQ(ran.load(), 0);
    batch.flush();
    EXPECT_EQ(batch.held(), 0u);
    rt.spawn([&] { ++ran; });  // still open: held until the batch ends
  }
  for (int i = 0; i < 2000 && ran < 6; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(ran.load(), 6);
}

TEST(App, EventsReachTheSinkFromAnyThread) {
  std::mutex mu;
  std::vector<std::pair<std::string, json>> events;
  auto rt = std::make_shared<mv::lib::Runtime>();
  App app(rt, [&](const std::string& e, const json& p) {
    std::lock_guard lock(mu);
    events.emplace_back(e, p);
  });
  std::promise<void> done;
  rt->spawn([app, &done] {
    app.emit("cloud-ready");
    app.emit("memory-proposal-updated", json("Jan"));
    done.set_value();
  });
  done.get_future().wait();
  std::lock_guard lock(mu);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "cloud-ready");
  EXPECT_TRUE(events[0].second.is_null());
  EXPECT_EQ(events[1].second, json("Jan"));
  // Copies share one program: the same managed state.
  App copy = app;  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
  EXPECT_EQ(&copy.state(), &app.state());
}

}  // namespace
