#pragma once
// The save store as a runtime service: components reach it through runtime().service<PrefsService>().
#include "engine/core/service.h"
#include "engine/prefs/prefs_store.h"

namespace tg {

class PrefsService : public Service {
public:
    explicit PrefsService(PrefsStore store) : store_(std::move(store)) {}
    PrefsStore& store() { return store_; }

private:
    PrefsStore store_;
};

} // namespace tg
