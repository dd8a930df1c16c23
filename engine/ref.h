// Intrusive reference counting: every node, action and record derives from Ref and is held by RefPtr.
#pragma once

#include <cstddef>
#include <utility>

namespace engine {

class Ref {
  public:
    Ref(const Ref&) : refs_(0) {}  // a copy is a new object with its own count
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref() = default;

    void retain() { ++refs_; }
    void release() {
        if (--refs_ == 0) delete this;
    }
    int getReferenceCount() const { return refs_; }

  protected:
    Ref() = default;

  private:
    int refs_ = 0;
};

// Holds one reference. Raw pointers only look; RefPtr keeps alive.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(p_, nullptr); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

  private:
    T* p_ = nullptr;
};

// Two-step creation: construct, then init(args...); null when init fails (the object is destroyed).
template <class T, class... Args>
RefPtr<T> createWithInit(Args&&... args) {
    RefPtr<T> p(new T());
    if (!p->init(std::forward<Args>(args)...)) return nullptr;
    return p;
}

}  // namespace engine
