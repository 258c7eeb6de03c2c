/* Host services the kit needs that no drawing-host suite covers: clock, main-thread tasks, one-shot
   delays, folders, identity, input state, network settings and the one-button alert. Our own suite. */
#ifndef TYPECOVE_SDK_TCSYSTEM_H
#define TYPECOVE_SDK_TCSYSTEM_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kTCSystemSuite "TC System Suite"
#define kTCSystemSuiteVersion 1

/* Modifier bits of ModifierKeys. */
#define kTCModifierShift 1
#define kTCModifierAlt 2
#define kTCModifierControl 4

/* Folder kinds of FolderPath. */
#define kTCFolderUserWritable 109

/* A task of CallAfterDelay or PostToMainThread: runs on the main thread with the data it was given,
   which stays the caller's. Must not throw. */
typedef void (*TCTaskProc)(void* data);

typedef struct TCSystemSuite {
  /* Seconds since 1970-01-01 UTC on the host's clock (virtual in tests). [any thread] */
  AIErr (*CurrentTime)(double* secondsSinceEpoch);
  /* The host's data folder (no separator at the end), UTF-8; owned by the host, valid for the run.
     [main thread] */
  AIErr (*DataFolder)(const char** path);
  /* A host folder by kind (kTCFolder...), UTF-8, ending in "/", made when asked for; "" for a kind the
     host has no folder of. Host-owned, valid for the run. [main thread] */
  AIErr (*FolderPath)(int32_t kind, const char** path);
  /* This computer's stable identifier (36 characters here). Host-owned, valid for the run.
     [main thread] */
  AIErr (*MachineIdentifier)(const char** id);
  /* Modifier keys held now (kTCModifier bits). [main thread] */
  AIErr (*ModifierKeys)(int32_t* bits);
  /* Word size of the host process: 32 or 64. [main thread] */
  AIErr (*Bitness)(int32_t* bits);
  /* Shows a modal one-button message box with the text; returns when it is dismissed. [main thread] */
  AIErr (*OneButtonAlert)(const char* text);
  /* Runs proc(data) once on the main thread after delaySeconds of host time (0 or less: at the event
     loop's next turn); dropped when the plug-in is unloaded first. [main thread; from another thread
     refused and recorded] */
  AIErr (*CallAfterDelay)(double delaySeconds, TCTaskProc proc, void* data);
  /* Queues proc(data) to run once on the main thread's event loop, in the order posted; dropped when
     the plug-in is unloaded first. Meant for worker threads. [any thread] */
  AIErr (*PostToMainThread)(TCTaskProc proc, void* data);
  /* Network settings for HTTPS clients: an optional connect-to entry "HOST:PORT:CONNECT-HOST:CONNECT-PORT"
     (connections for HOST:PORT go to CONNECT-HOST:CONNECT-PORT; the name is still checked against the
     certificate) or "", and an optional extra CA bundle file or "". Host-owned: copy them. [main thread] */
  AIErr (*NetworkSettings)(const char** resolveEntry, const char** caFile);
} TCSystemSuite;

#ifdef __cplusplus
}
#endif

#endif
