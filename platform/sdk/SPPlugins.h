/* The host's record of a loaded plug-in: the name under which the host and the user know it. */
#ifndef TYPECOVE_SDK_SPPLUGINS_H
#define TYPECOVE_SDK_SPPLUGINS_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kSPPluginsSuite "SP Plugins Suite"
#define kSPPluginsSuiteVersion 6

typedef struct SPPluginsSuite {
  /* Renames the plug-in; the host shows this name from now on. plugin must be the caller's own
     reference (another is recorded and refused). [main thread] */
  SPErr (*SetPluginName)(SPPluginRef plugin, const char* name);
  /* The plug-in's current name: its property-list name until it renames itself. Host-owned, valid
     until the next rename. plugin must be the caller's own reference. [main thread] */
  SPErr (*GetPluginName)(SPPluginRef plugin, const char** name);
} SPPluginsSuite;

#ifdef __cplusplus
}
#endif

#endif
