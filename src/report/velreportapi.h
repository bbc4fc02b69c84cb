#pragma once
// The C++ interface of the report library for the main program: build a report in
// code (model), read and write design and content files (io), lay it out and paint
// it (render), preview, print or export it (session, preview). The C exports are in
// velreport.h.
#include "report/io/contentfile.h"
#include "report/io/designfile.h"
#include "report/model/colors.h"
#include "report/model/dataset.h"
#include "report/model/reportmodel.h"
#include "report/preview/previewwindow.h"
#include "report/render/fonts.h"
#include "report/render/layout.h"
#include "report/render/renderer.h"
#include "report/session/messages.h"
#include "report/session/reportsession.h"
#include "report/velreport.h"
