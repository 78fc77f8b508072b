/*
 * Hands work to the GUI thread, either queued on the application object's event loop or after a
 * timer delay tied to a context object.
 */
#include "ui/MainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace velora::ui {

void runOnMain(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        qWarning("runOnMain: no application object; task dropped");
        return;
    }
    // Queued explicitly: the default connection type would run the task inside this call on the
    // GUI thread.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void runAfter(int delayMs, QObject* context, std::function<void()> task) {
    QTimer::singleShot(delayMs, context, std::move(task));
}

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace velora::ui
