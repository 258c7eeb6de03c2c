// The kit's entry routine, the module's only export.
#pragma once

#include "SPMessages.h"

// The basic suite of the last message that carried a caller and a selector; null before the first.
extern const SPBasicSuite* gBasicSuite;

extern "C" __attribute__((visibility("default"))) SPErr PluginMain(const char* caller, const char* selector,
                                                                   void* message);
