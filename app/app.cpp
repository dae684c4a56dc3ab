#include "app/app.h"

namespace tg::app {
int run(int, char**) { return 0; }
} // namespace tg::app
