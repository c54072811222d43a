#pragma once
#include "reports/ReportServices.h"

class DataGrid;

// The printed reminder page: "frxDBD1" (the receivable list) and "frxDBD2"
// (the payable list) as their grids show them. Each row also has "_today",
// "今天" for a row due today and empty otherwise, so that a template can mark it
// ({{#_today}}…{{/_today}}).
ReportJob AwokePageJob(int page, DataGrid* upper, DataGrid* lower, QWidget* parent = nullptr);
