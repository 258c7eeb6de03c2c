/* Message records that the host passes to a plug-in's entry point, and the entry point's type. */
#ifndef TYPECOVE_SDK_SPMESSAGES_H
#define TYPECOVE_SDK_SPMESSAGES_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kSPInterfaceCaller "SP Interface"
#define kSPStartupSelector "Startup"
#define kSPShutdownSelector "Shutdown"
#define kSPAccessCaller "SP Access"
#define kSPReloadSelector "Reload"
#define kSPUnloadSelector "Unload"

#define kSPValidMessageCheck 0x76616c64 /* 'vald' */

/* Common head of every message record. */
typedef struct SPMessageData {
  int32_t SPCheck;            /* kSPValidMessageCheck */
  SPPluginRef self;           /* the receiving plug-in */
  void* globals;              /* the plug-in's own pointer, kept by the host between messages */
  const SPBasicSuite* basic;  /* valid for the whole run of the host */
} SPMessageData;

typedef struct SPInterfaceMessage {
  SPMessageData d;
} SPInterfaceMessage;

typedef struct SPAccessMessage {
  SPMessageData d;
} SPAccessMessage;

/* The module's only export. caller and selector are NUL-terminated; message points at a record that
   starts with SPMessageData, valid during the call. Returns 0 on success. Called on the main thread. */
typedef SPErr (*SPPluginEntryProc)(const char* caller, const char* selector, void* message);
#define kSPPluginEntryName "PluginMain"

#ifdef __cplusplus
}
#endif

#endif
