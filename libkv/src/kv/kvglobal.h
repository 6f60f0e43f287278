#pragma once

// Export macro of libkv: every class and function the program, the engine plug-in and
// the extensions use is marked KV_EXPORT.
#if defined(KV_LIBRARY)
#define KV_EXPORT __attribute__((visibility("default")))
#else
#define KV_EXPORT
#endif

// Entry points that a loader resolves by name (createEngine, registerExtension).
#define KV_ENTRY_POINT extern "C" __attribute__((visibility("default")))
