#pragma once

namespace sorvik {

// The program: start-up in its order, the root window, the event loop.
int run_application(int argc, char** argv);

}  // namespace sorvik
