#pragma once
// Symbol visibility of the report library: the library is built with hidden
// symbols; what the main program, the tests and the tool use is marked here.
#if defined(_WIN32)
#  if defined(VELREPORT_BUILDING)
#    define VELREPORT_API __declspec(dllexport)
#  else
#    define VELREPORT_API __declspec(dllimport)
#  endif
#  if defined(_M_IX86) || defined(__i386__)
#    define VELREPORT_CALL __stdcall
#  else
#    define VELREPORT_CALL
#  endif
#else
#  define VELREPORT_API __attribute__((visibility("default")))
#  define VELREPORT_CALL
#endif
