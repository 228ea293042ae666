#pragma once
// What every engine test starts from and the texts it expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scan/scan_procedure.h"
#include "scan/scan_reports.h"
#include "tests/host/fake_platform.h"

inline const std::string rule = "=====================================================";

// The banner of a scan started at the test platform's default local time.
inline const std::string banner = "\r\n欢迎使用TovrinAutoCAD病毒清理程序...\r\n"
                                  "本次开始扫描时间为：2013年1月5日14时7分9秒\r\n\r\n" +
                                  rule + "\r\n";

inline const std::string walkOpening = rule + "\r\n正在进行全盘文件扫描...请稍后...\r\n";

inline const std::string noProcessRunning = "AutoCAD不在运行状态...\r\n没有发现CAD病毒可疑进程...\r\n" + walkOpening;

inline std::string stopReport(int seconds)
{
    return "\r\n您手动终止了查杀，运行停止...耗时：" + std::to_string(seconds) + "秒";
}

inline std::string stopCaption(int seconds)
{
    return "您手动停止了！！！耗时：" + std::to_string(seconds) + "秒";
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    static long countOf(const std::string& text, const std::string& part)
    {
        long count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    // Checked after every way out of a scan.
    static void expectIdleAndClosed()
    {
        EXPECT_EQ(scanState.stopFlag, 1);
        EXPECT_EQ(fake::openSearches(), 0);
    }
};
