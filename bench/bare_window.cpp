// The yardstick of startup_bench: a bare Qt Widgets program that shows one
// 800 x 580 window and waits to be closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(800, 580);
  window.show();
  return app.exec();
}
