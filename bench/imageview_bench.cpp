// The image view of the real main window on a 24-megapixel photo at 500 %:
// one zoom change, one scroll step and one step of a divider drag, each
// with the repaint it causes, and the scaling of one screenful alone; for
// scale, the whole-image zoom that the view no longer does.
// "CPU" is the GUI thread's work, what keeps the window from answering;
// "Time" adds the wait for the display's next frame.
//
// It needs a display:
//   xvfb-run -a -s '-screen 0 1600x1000x24' build/bench/bench_imageview_bench
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/splitter.h>

#include <string>

#include "benchsupport.h"
#include "frame/quenlorframe.h"
#include "frame/userprompts.h"
#include "frame/zoom.h"
#include "frame/zoomedarea.h"
#include "windowbenchmain.h"

namespace {

// The main window with the 24 MP photo opened through File > Open, its
// image pane 1000 pixels wide.
class OpenedPhoto {
 public:
  OpenedPhoto() {
    const std::string path = folder_.Path("photo24.jpg");
    benchsupport::SaveNoisyPhoto(benchsupport::kWidth24MP, benchsupport::kHeight24MP, {path}, 90);
    SetFileChooser([path](wxFileDialog&) {
      wxArrayString paths;
      paths.Add(path);
      return paths;
    });
    frame = new QuenlorFrame(nullptr, wxID_ANY);
    frame->SetSize(1400, 800);
    frame->Show();
    wxCommandEvent open(wxEVT_MENU, QuenlorFrame::ID_OPENFILEMENUITEM);
    frame->GetEventHandler()->ProcessEvent(open);
    SetFileChooser(nullptr);
    frame->SplitterWindow->SetSashPosition(1000);
    // Counts the paints of the image panel; the view's own handler runs
    // right after.
    frame->ImagePanel->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++paints;
      event.Skip();
    });
    Settle();
  }
  ~OpenedPhoto() { frame->Destroy(); }

  // Lets the toolkit size and paint whatever is pending.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
  }

  // Counts the paints from now on; AwaitPaint() waits for the next one.
  // The toolkit may paint while the action itself runs.
  void ExpectPaint() { paintsBefore = paints; }
  void AwaitPaint() {
    frame->ImagePanel->Update();
    while (paints == paintsBefore) {
      wxTheApp->Yield(true);
    }
  }

  void ReleaseZoomSlider(int zoom) {
    frame->ZoomSlider->SetValue(zoom);
    wxScrollEvent release(wxEVT_SCROLL_CHANGED, frame->ZoomSlider->GetId(), zoom);
    release.SetEventObject(frame->ZoomSlider);
    frame->ZoomSlider->GetEventHandler()->ProcessEvent(release);
  }

  void Mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.SetEventObject(frame->ImagePanel);
    frame->ImagePanel->GetEventHandler()->ProcessEvent(event);
  }

  QuenlorFrame* frame = nullptr;
  long paints = 0;
  long paintsBefore = 0;

 private:
  benchsupport::TempFolder folder_;
};

OpenedPhoto& Photo() {
  static OpenedPhoto* photo = new OpenedPhoto;
  return *photo;
}

// Alternates between the two zooms given: 500 and 499 % enlarge; at 25 and
// 1 % each shown pixel is the mean of a 4 x 4 or 100 x 100 block, and 1 %
// reads the whole photo.
void BM_ZoomChange(benchmark::State& state) {
  OpenedPhoto& photo = Photo();
  const int first = static_cast<int>(state.range(0));
  const int second = static_cast<int>(state.range(1));
  photo.ReleaseZoomSlider(first);
  photo.frame->ImageScrolledWindow->Scroll(3000, 2000);
  photo.Settle();
  int zoom = first;
  for (auto _ : state) {
    zoom = zoom == first ? second : first;
    photo.ExpectPaint();
    photo.ReleaseZoomSlider(zoom);
    photo.AwaitPaint();
  }
  state.counters["panel_width"] = photo.frame->ImagePanel->GetClientSize().GetWidth();
  state.counters["panel_height"] = photo.frame->ImagePanel->GetClientSize().GetHeight();
}
BENCHMARK(BM_ZoomChange)->Args({500, 499})->Args({25, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomFrom100To500(benchmark::State& state) {
  OpenedPhoto& photo = Photo();
  for (auto _ : state) {
    state.PauseTiming();
    photo.ExpectPaint();
    photo.ReleaseZoomSlider(100);
    photo.AwaitPaint();
    state.ResumeTiming();
    photo.ExpectPaint();
    photo.ReleaseZoomSlider(500);
    photo.AwaitPaint();
  }
}
BENCHMARK(BM_ZoomFrom100To500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollStep(benchmark::State& state) {
  OpenedPhoto& photo = Photo();
  photo.ReleaseZoomSlider(500);
  wxScrolledWindow* scrolled = photo.frame->ImageScrolledWindow;
  scrolled->Scroll(3000, 2000);
  photo.Settle();
  int step = 1;
  for (auto _ : state) {
    int x = 0;
    int y = 0;
    scrolled->GetViewStart(&x, &y);
    step = -step;
    photo.ExpectPaint();
    scrolled->Scroll(x + step, y + step);
    photo.AwaitPaint();
  }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DividerDragStep(benchmark::State& state) {
  OpenedPhoto& photo = Photo();
  photo.ReleaseZoomSlider(500);
  photo.frame->ImageScrolledWindow->Scroll(3000, 2000);
  photo.frame->PreviewOriginalImageCheckBox->Enable();
  photo.frame->PreviewOriginalImageCheckBox->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, photo.frame->PreviewOriginalImageCheckBox->GetId());
  tick.SetInt(1);
  photo.frame->PreviewOriginalImageCheckBox->GetEventHandler()->ProcessEvent(tick);
  photo.Settle();
  photo.Mouse(wxEVT_LEFT_DOWN, 400, 300);
  int x = 400;
  int step = 3;
  for (auto _ : state) {
    if (x > 700 || x < 300) step = -step;
    x += step;
    photo.ExpectPaint();
    photo.Mouse(wxEVT_MOTION, x, 300);
    photo.AwaitPaint();
  }
  photo.Mouse(wxEVT_LEFT_UP, x, 300);
}
BENCHMARK(BM_DividerDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scaling of one 1000 x 700 screenful alone, at the zoom given: 500 %
// enlarges, 33 % picks pixels, 25 and 1 % take block means (1 %: the whole
// photo for 60 x 40 pixels).
void BM_ScaleVisibleArea(benchmark::State& state) {
  const benchsupport::RgbImage& photo =
      benchsupport::NoisyPhoto(benchsupport::kWidth24MP, benchsupport::kHeight24MP);
  const wxImage image(static_cast<int>(photo.width), static_cast<int>(photo.height),
                      const_cast<unsigned char*>(photo.data()), true);
  const int zoom = static_cast<int>(state.range(0));
  const int width = imageview::ZoomedLength(image.GetWidth(), zoom);
  const int height = imageview::ZoomedLength(image.GetHeight(), zoom);
  const wxRect visible(width / 2 - 500 > 0 ? width / 2 - 500 : 0,
                       height / 2 - 350 > 0 ? height / 2 - 350 : 0, 1000, 700);
  for (auto _ : state) {
    wxImage area = imageview::ZoomedArea(image, width, height, visible);
    benchmark::DoNotOptimize(area.GetData());
  }
}
BENCHMARK(BM_ScaleVisibleArea)->Arg(500)->Arg(33)->Arg(25)->Arg(1)->Unit(benchmark::kMillisecond);

// For scale: what a zoom change cost when the view scaled the whole image
// into a bitmap, on the 2268 x 1512 photograph at 500 % (the 24 MP photo
// would take gigabytes).
void BM_WholeImageZoomOfFlowerPhoto(benchmark::State& state) {
  wxImage flower(benchsupport::FlowerPhotoPath());
  const int width = imageview::ZoomedLength(flower.GetWidth(), 500);
  const int height = imageview::ZoomedLength(flower.GetHeight(), 500);
  for (auto _ : state) {
    wxBitmap zoomed(flower.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
    benchmark::DoNotOptimize(zoomed.IsOk());
  }
}
BENCHMARK(BM_WholeImageZoomOfFlowerPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunWindowBenchmarks(argc, argv); }
