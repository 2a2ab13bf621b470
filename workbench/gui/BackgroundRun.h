#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvex {

// Runs work on a thread of its own and hands its result to done on receiver's thread, once
// the work has returned. The work must own its inputs (copies, not references into the
// window's state): the window goes on meanwhile, and may open another recording. When
// receiver is gone by then, the result is dropped.
template <class Result>
void RunInBackground(QObject* receiver, std::function<Result()> work,
                     std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    QThread* thread = QThread::create([result, work = std::move(work)] { *result = work(); });
    QObject::connect(thread, &QThread::finished, receiver,
                     [result, done = std::move(done)] {
                         if (*result) done(std::move(**result));
                     });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace quorvex
