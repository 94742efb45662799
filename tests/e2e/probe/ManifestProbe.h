/* What the manifest probe reads from inside the installer (ManifestProbe.c)
 * and hands to the test through the named mapping MANIFEST_PROBE_ANSWER. */
#pragma once

#include <windows.h>

#define MANIFEST_PROBE_MESSAGE "ManifestProbe"
#define MANIFEST_PROBE_ANSWER "ManifestProbeAnswer"
#define MANIFEST_PROBE_HOOK "ManifestProbeHook@12"
#define MANIFEST_PROBE_MAX_OS 8

/* -1 in a number: the system has no such function, or the query failed. */
typedef struct ManifestProbeAnswer {
    LONG complete; /* 1 once the rest is written */
    LONG processDpiAware; /* IsProcessDPIAware() */
    /* PROCESS_DPI_AWARENESS and the dialog's DPI_AWARENESS: 0 unaware,
     * 1 system DPI-aware, 2 per monitor. */
    LONG processDpiAwareness;
    LONG windowDpiAwareness;
    LONG logPixelsY; /* LOGPIXELSY of the dialog's device context as the installer sees it */
    /* The window settings as user32 reads them from the activation context
     * (QueryActCtxSettingsW); empty when not declared. */
    char dpiAwareSetting[64];
    char dpiAwarenessSetting[64];
    /* The version GetVersionExA gives the installer: from 8.1 on, the newest
     * system its manifest names at most. */
    LONG versionMajor, versionMinor;
    LONG runLevel; /* ACTCTX_REQUESTED_RUN_LEVEL of the process's activation context */
    LONG uiAccess;
    LONG supportedOsCount;
    GUID supportedOs[MANIFEST_PROBE_MAX_OS];
    /* The encoded identities of the assemblies in the process's activation
     * context, one a line, and the manifest each came from. */
    char assemblies[2048];
    /* The file of the module whose code is the window procedure of the
     * control the message named (wParam: its id). */
    char controlProcedureModule[MAX_PATH];
} ManifestProbeAnswer;
