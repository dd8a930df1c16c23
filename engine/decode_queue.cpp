#include "engine/decode_queue.h"

#include <SDL.h>

#include "engine/log.h"

namespace engine {

WorkerThread::WorkerThread(std::function<void()> run) : run_(std::move(run)) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: the queue's owner decodes each file when it takes it, as if never queued.
    thread_ = nullptr;
    return;
#endif
    thread_ = SDL_CreateThread(&WorkerThread::start, "decode", this);
    if (!thread_) {
        // Without a thread the work is done here and now; slower, nothing lost.
        log("decode: cannot start a worker thread (%s); decoding on this one", SDL_GetError());
    }
}

WorkerThread::~WorkerThread() {
    if (thread_) SDL_WaitThread(static_cast<SDL_Thread*>(thread_), nullptr);
}

int WorkerThread::start(void* self) {
    static_cast<WorkerThread*>(self)->run_();
    return 0;
}

}  // namespace engine
