#pragma once

// The texts of the show's prompts and summary, in Traditional Chinese.
namespace vistrama::texts {

inline constexpr const char* kJumpTitle = "跳到圖形索引號碼 = ?";
inline constexpr const char* kJumpPrompt = "請輸入圖形索引號碼";

inline constexpr const char* kIntervalTitle = "自動展示時間間隔調整";
inline constexpr const char* kIntervalPrompt = "請輸入自動展示的時間間隔秒數(0-60)";

inline constexpr const char* kLoopCountTitle = "自動展示循環次數的調整";
inline constexpr const char* kLoopCountPrompt = "請輸入自動展示循環的次數(1-2147483647)";

inline constexpr const char* kSummaryTitle = "參數說明";
inline constexpr const char* kSummaryHeading = "Vistrama的目前的參數:";
inline constexpr const char* kSummaryAutoShow = "自動展示 = ";
inline constexpr const char* kSummaryInterval = "自動展示時間間隔 = ";
inline constexpr const char* kSummaryLoopLimit = "自動展示循環的次數 = ";
inline constexpr const char* kSummaryLoopsDone = "目前已經循環的次數 = ";
inline constexpr const char* kSummaryPictureCount = "索引檔中的圖形總數 = ";
inline constexpr const char* kSummaryCurrentIndex = "目前圖形的索引號碼 = ";
inline constexpr const char* kSummaryPath = "目前圖檔路徑與名稱 = ";
inline constexpr const char* kUnitSeconds = " (Sec)";
inline constexpr const char* kUnitTimes = " (次)";
inline constexpr const char* kUnitPictures = " (張)";

}  // namespace vistrama::texts
