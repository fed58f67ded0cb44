/*
 * Turns the arguments into flags and builds the help and version texts, which main prints before
 * creating the application object.
 */
#include "CommandLine.h"

#include "MakerInfo.h"

#include <string_view>

CommandLine readCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // Index 0 is the program's own name; with no further arguments every flag stays false.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Matches are exact, so "--capture=1" sets nothing, and repeating an option changes
        // nothing.
        if (argument == "--help")
            line.help = true;
        else if (argument == "--version")
            line.version = true;
        else if (argument == "--capture")
            line.capture = true;
        else if (argument == "--dbus-activated")
            line.dbusActivated = true;
    }
    return line;
}

std::string usageText()
{
    return std::string("用法: pintravo [选项]\n") + maker::Product +
           " 屏幕抓图。在一个桌面会话中只运行一个程序：再次启动时，把请求交给正在运行的程序后立即退出。\n"
           "\n"
           "选项:\n"
           "  --capture     立即抓取屏幕，如同按下“抓取屏幕”按钮；程序已在运行时由它抓取\n"
           "  -iconic       启动时只在系统托盘中显示图标（仅对第一次启动有效）\n"
           "  -maximized    启动时最大化主窗口（仅对第一次启动有效）\n"
           "  --help        显示本帮助并退出\n"
           "  --version     显示版本并退出\n"
           "\n"
           "不带 --capture 再次启动时，正在运行的程序把主窗口带回前台。其它参数均被忽略。\n";
}

std::string versionText()
{
    // The std::string comes first because + cannot join two C strings.
    return std::string(maker::Product) + " " + maker::Version + "\n";
}
