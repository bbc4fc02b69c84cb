#pragma once
/*
 * VelReport — the C interface of the report library.
 *
 * Every string is a null-terminated UTF-16 text of any length (no 254-character
 * limit). Every function returns a VelReportResult; nothing allocated by the
 * library is handed back, and no exception leaves these functions. They work in a
 * host that already runs a QApplication (they must then be called on its thread)
 * and in a host without one (the library creates its own on first use).
 *
 *   DesignReport(designFile)
 *       opens the design file in the report designer and returns when the designer
 *       is closed.
 *   ReportPrint(designFile, dbFields, contentFile)
 *       loads the design file; when dbFields is not null, defines the data fields
 *       (names separated by ";", each piece taken unchanged); when contentFile is
 *       not null, loads it; prints on the default printer without a dialog.
 *   ReportPreview(designFile, dbFields, contentFile)
 *       as ReportPrint, but shows the preview window ("预览") and returns when it
 *       has been closed.
 *
 * Failures (a missing or unreadable design file, "数据集处于关闭状态", no printer,
 * ...) are returned as a code and reported as a message: to the handler set with
 * ReportSetMessageHandler, otherwise on standard error and, in an interactive
 * session, in a message box. ReportLastError copies the last error text of the
 * calling thread into a buffer of the caller.
 */
#include "velreport_global.h"

#ifdef __cplusplus
extern "C" {
#else
#include <uchar.h>
#endif

typedef enum VelReportResult {
    VELREPORT_OK = 0,
    VELREPORT_ERR_ARGUMENT = 1,          /* design file name missing */
    VELREPORT_ERR_DESIGN_MISSING = 2,    /* design file does not exist */
    VELREPORT_ERR_DESIGN_INVALID = 3,    /* design file unreadable or malformed */
    VELREPORT_ERR_CONTENT_INVALID = 4,   /* content file unreadable or malformed */
    VELREPORT_ERR_DATASET_CLOSED = 5,    /* content file given without data fields */
    VELREPORT_ERR_NO_PRINTER = 6,        /* no printer is installed */
    VELREPORT_ERR_PRINT_FAILED = 7,      /* the printer refused the job */
    VELREPORT_ERR_OUTPUT = 8,            /* an output file could not be written */
    VELREPORT_ERR_NO_DISPLAY = 9,        /* a window was asked for but there is no display */
    VELREPORT_ERR_HOST = 10,             /* wrong thread, or a host without a GUI application */
    VELREPORT_ERR_DESIGNER_UNAVAILABLE = 11,
    VELREPORT_ERR_INTERNAL = 99
} VelReportResult;

typedef enum VelReportLevel {
    VELREPORT_INFO = 0,
    VELREPORT_WARNING = 1,
    VELREPORT_ERROR = 2
} VelReportLevel;

/* Receives every message of the library; the text is valid during the call only. */
typedef void(VELREPORT_CALL *VelReportMessageHandler)(int level, int code, const char16_t *message,
                                                      void *context);

VELREPORT_API int VELREPORT_CALL DesignReport(const char16_t *designFile);
VELREPORT_API int VELREPORT_CALL ReportPrint(const char16_t *designFile, const char16_t *dbFields,
                                             const char16_t *contentFile);
VELREPORT_API int VELREPORT_CALL ReportPreview(const char16_t *designFile, const char16_t *dbFields,
                                               const char16_t *contentFile);

/* Routes the library's messages to the host (null restores the default). */
VELREPORT_API int VELREPORT_CALL ReportSetMessageHandler(VelReportMessageHandler handler, void *context);

/* Copies the last error text of this thread (at most capacity - 1 characters and a
 * terminating null) into buffer; returns the full length of the text. */
VELREPORT_API int VELREPORT_CALL ReportLastError(char16_t *buffer, int capacity);

/* The library's version, "major.minor.release" (a static text). */
VELREPORT_API const char *VELREPORT_CALL ReportVersion(void);

#ifdef __cplusplus
}
#endif
