#include "quote/copy_save.h"

#include "desk/configuration.h"
#include "platform/clipboard.h"
#include "platform/file_write.h"
#include "platform/message_box.h"
#include "platform/units/units.h"

namespace quote {

QuoteRows ReadQuoteRows(const desk::MainUnits& m) {
  QuoteRows rows;
  for (int i = 0; i < desk::kCategoryCount; ++i) {
    const desk::PartCategory& c = m.categories[i];
    rows[i] = {c.quantity->content(), c.price->caption(), c.retail->content(), c.warranty->caption(),
               c.model->caption()};
  }
  return rows;
}

void CopyQuote(const desk::MainUnits& m, const QuoteSide& side) {
  // Complete before the clipboard is touched.
  const Text quotation = QuotationText(ReadQuoteRows(m), side.price, (m.*side.total)->content());
  if (!SetClipboardText(quotation)) return;
  ShowMessageBox("复制成功，可将清单粘贴到记事本。"_gbk, kMessageBoxOk, "复制成功"_gbk);
}

void SaveQuote(const desk::MainUnits& m, const QuoteSide& side) {
  units::CommonDialog& dialog = *m.saveDialog;
  dialog.setKind(units::CommonDialog::kSaveFile);
  dialog.setTitle("请选择保存位置及路径"_gbk);
  dialog.setFilter("文本文件(*.txt)|*txt|所有文件(*.*)|*.*"_gbk);
  dialog.setDefaultExt("txt");
  // Names no folder that exists, so the dialog opens where its own rule says.
  dialog.setInitialDir("取运行目录（）"_gbk);
  dialog.setFileName("电脑配置单"_gbk);
  if (!units::OpenCommonDialog(dialog)) return;
  // Read once the dialog has closed: the file shows the table as it is now.
  const Text file = QuotationFile(ReadQuoteRows(m), side.price, (m.*side.total)->content(),
                                  desk::Configuration().footerLines);
  if (!WriteWholeFile(dialog.fileName(), file)) {
    ShowMessageBox("文件保存失败,请检查是否对目标磁盘的写权限!"_gbk);  // style 0, the default caption
  }
}

void CopyChannelQuote(const desk::MainUnits& m) { CopyQuote(m, kChannelSide); }
void CopyRetailQuote(const desk::MainUnits& m) { CopyQuote(m, kRetailSide); }
void SaveChannelQuote(const desk::MainUnits& m) { SaveQuote(m, kChannelSide); }
void SaveRetailQuote(const desk::MainUnits& m) { SaveQuote(m, kRetailSide); }

}  // namespace quote
