// Hopping from worker threads to the GUI thread, and delayed tasks.

#include "ui/MainQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

using velora::ui::runAfter;
using velora::ui::runOnMain;

TEST(MainQueueTest, TaskPostedFromAWorkerRunsOnTheGuiThread) {
    QThread* ranOn = nullptr;
    bool workerSawMainThread = true;
    // The worker writes to this test's locals by reference, so it is joined before they are read.
    std::thread worker([&] {
        workerSawMainThread = velora::ui::isMainThread();
        runOnMain([&] { ranOn = QThread::currentThread(); });
    });
    worker.join();
    EXPECT_FALSE(workerSawMainThread);
    // The GUI thread has processed no events since the post, so the task must still be queued
    // here.
    EXPECT_EQ(ranOn, nullptr) << "never runs inside the posting call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }, 5000));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(MainQueueTest, TaskForAContextDestroyedBeforeDeliveryNeverRuns) {
    auto* screen = new QObject;
    QPointer<QObject> guard(screen);
    bool ranForDead = false;
    bool ranForLive = false;
    QObject live;
    // The guard is copied into the worker, while the two flags are shared by reference.
    std::thread worker([&, guard] {
        runOnMain(guard, [&] { ranForDead = true; });
        runOnMain(QPointer<QObject>(&live), [&] { ranForLive = true; });
    });
    worker.join();
    // Both tasks are queued by now, but neither has had a turn. The live one was posted last, so
    // waiting for it also gives the earlier one its chance to run.
    delete screen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranForLive; }, 5000));
    EXPECT_FALSE(ranForDead);
}

TEST(MainQueueTest, DelayedTaskRunsLaterUnlessItsContextIsGone) {
    QObject context;
    auto* doomed = new QObject;
    bool ran = false;
    bool ranForDoomed = false;
    runAfter(20, &context, [&] { ran = true; });
    runAfter(20, doomed, [&] { ranForDoomed = true; });
    // Deleted before the event loop gets a turn, so the pending task has lost its context when the
    // delay ends.
    delete doomed;
    EXPECT_FALSE(ran);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_FALSE(ranForDoomed);
}

}  // namespace
