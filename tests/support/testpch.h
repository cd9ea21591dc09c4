#pragma once
// The precompiled header of the test binaries: GoogleTest, the standard
// library and the Qt headers that most tests and the headers they test
// include. Parsing these takes most of a test file's compile time; each test
// binary parses them once. Each test file still includes what it uses.
// The Gui and Widgets parts come in for the binaries that link those
// modules (their link brings the module's macro).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <QTimer>

#ifdef QT_GUI_LIB
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#endif

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#endif
