/*
 * Supplies the module file name that the loader joins to its folders, fixed at build time.
 */
#include "platform/linux/web_view_module.h"

namespace zenvar::platform {

const char* web_view_module_file_name() { return ZENVAR_WINDOW_MODULE_FILE; }

}  // namespace zenvar::platform
