#pragma once

class QWidget;

// The application library's one exported entry. The runner calls it once, after creating the main
// window, with the command-line arguments converted to UTF-8. It builds the root view inside `host`
// and returns 0, or a non-zero code when the application cannot start.
extern "C" __attribute__((visibility("default"))) int vendalia_app_start(QWidget *host, int argc,
                                                                         const char *const *argv);
