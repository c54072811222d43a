#pragma once
class QWidget;

// Entry operations of the receipt/payment statistics windows, each run modally.
void ShowSKdetailTJ(QWidget* parent = nullptr);   // 403 "合同收付款明细统计"
void ShowSKtotalTJ(QWidget* parent = nullptr);    // 404 "合同收付款汇总统计"
void ShowKHSKtotalTJ(QWidget* parent = nullptr);  // 405 "客户收付款汇总统计"
void ShowZXdetailTJ(QWidget* parent = nullptr);   // 406 "合同执行统计列表"
void ShowTXdetailTJ(QWidget* parent = nullptr);   // 407 "合同提醒统计列表"
void ShowBGdetailTJ(QWidget* parent = nullptr);   // 408 "合同变更查询统计"
void ShowCltStatCx(QWidget* parent = nullptr);    // 401 "统计"
