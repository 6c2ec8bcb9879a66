#pragma once
// Copying the quotation to the clipboard and saving it as a file, at channel
// or at retail prices.
#include "desk/main_units.h"
#include "quote/quotation.h"

namespace quote {

// What a copy or a save takes from the window: the price of each row and the
// total box.
struct QuoteSide {
  PriceSource price;
  units::EditBox* desk::MainUnits::*total;  // 合计 or 合计1
};
inline constexpr QuoteSide kChannelSide{PriceSource::Channel, &desk::MainUnits::channelTotal};
inline constexpr QuoteSide kRetailSide{PriceSource::Retail, &desk::MainUnits::retailTotal};

// The twelve rows as their units hold them now.
QuoteRows ReadQuoteRows(const desk::MainUnits& m);

// Puts the quotation text on the clipboard; a message box confirms it, and
// nothing shows when the clipboard could not be set.
void CopyQuote(const desk::MainUnits& m, const QuoteSide& side);

// Asks for a file with the save dialog 通用对话框1 and writes the quotation
// file there. Nothing happens when the dialog is cancelled; a message box
// reports a file that could not be written, and a saved file shows nothing.
void SaveQuote(const desk::MainUnits& m, const QuoteSide& side);

// 被单击 of 复制渠道价, 复制零售价, 保存渠道价 and 保存零售价.
void CopyChannelQuote(const desk::MainUnits& m);
void CopyRetailQuote(const desk::MainUnits& m);
void SaveChannelQuote(const desk::MainUnits& m);
void SaveRetailQuote(const desk::MainUnits& m);

}  // namespace quote
