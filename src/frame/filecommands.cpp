// The commands that choose which file the image view shows and write it
// back: Open File, the images grid's selection, AddImage, Close File, Save,
// Save As and Undo.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/event.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "filters/filtersettings.h"
#include "filters/ui/workerruns.h"
#include "frame/quenlorframe.h"
#include "frame/savejpgfiledialog.h"
#include "frame/userprompts.h"
#include "imagefiles/filepath.h"
#include "imagefiles/imagedata.h"
#include "imagefiles/safefile.h"
#include "imagefiles/thumbnail.h"
#include "imagefiles/ui/imagecellrenderer.h"
#include "imagefiles/ui/photoforview.h"

namespace {

// Writing a photo of today's size takes seconds as PNG: a worker writes it
// under a progress dialog and the busy cursor, while the window stays
// alive. The GUI thread only reads the image meanwhile, and nothing can
// change it: the window is disabled. True when write succeeded.
bool WriteWithProgress(wxWindow* frame, const std::function<bool()>& write) {
  wxBusyCursor busy;
  bool written = false;
  RunOneStepWithProgress(frame, _("Please wait, saving the image"), [&written, &write] { written = write(); });
  return written;
}

}  // namespace

void QuenlorFrame::FreeImageView() {
  if (displayedImageData != nullptr) {
    displayedImageData->Clear();
    displayedImageData.reset();
  }
  displayedImage = nullptr;
  shownFileProblem.clear();
  intermediateImage.reset();
  shownZoom.reset();
  previewBitmap.reset();
  comparisonZoom.reset();
}

void QuenlorFrame::ShowChangedImage() {
  previewBitmap.reset();
  ZoomDisplayedImage();
  Refresh(true);
}

void QuenlorFrame::ShowFileAsOpened(const wxString& path, PhotoForView&& photo) {
  ShowHolder(std::move(photo.holder));
  // The original, as it is shown now, is what the compare view shows. The
  // worker made the copy already.
  comparisonZoom = shownZoom;
  originalImage = std::make_unique<wxImage>(photo.original);
  dividerX = ShownSize().GetWidth() / 2;
  currentPath = path;
  TellWhyUnreadable(path, photo.outcome);
}

void QuenlorFrame::TellWhyUnreadable(const wxString& path, const ReadOutcome& outcome) {
  // The view stays empty rather than show a made-up picture, and an empty
  // view alone would say nothing. A file the decoder recovered from with
  // all its rows is shown as it is.
  shownFileProblem = outcome.Failed() ? DescribeReadFailure(outcome, wxFileName(path).GetFullName()) : wxString();
  if (!shownFileProblem.empty()) {
    ShowMessage(shownFileProblem, _("Error"), wxOK | wxICON_ERROR, this);
  }
}

PhotoForView QuenlorFrame::TakeShownPhoto() {
  PhotoForView shown;
  shown.holder = std::move(displayedImageData);
  displayedImage = nullptr;
  if (originalImage != nullptr) shown.original = *originalImage;
  originalImage.reset();
  return shown;
}

void QuenlorFrame::ShowImageFile(const wxString& path) {
  PhotoForView shown = TakeShownPhoto();
  FreeImageView();
  ShowFileAsOpened(path, ReadPhotoWithProgress(path, std::move(shown)));
}

void QuenlorFrame::EnableImageControls() {
  for (wxWindow* window : std::initializer_list<wxWindow*>{
           FilterImageButton, ZoomSlider, ZoomPercentageStaticText, StandardFilterToggleButton,
           IterativeFilterToggleButton, StackFilterToggleButton, NLMeansFilterToggleButton}) {
    window->Enable();
  }
  FilterAllImagesButton->Enable(filterSettings.filterType != FilterType::Stack);
  SaveMenuItem->Enable(true);
  SaveAsMenuItem->Enable(true);
  CloseFileMenuItem->Enable(true);
}

void QuenlorFrame::EndCompareView() {
  PreviewOriginalImageCheckBox->SetValue(false);
  PreviewOriginalImageCheckBox->Disable();
  compareView = false;
}

void QuenlorFrame::OnOpenFile(wxCommandEvent& /*event*/) {
  const wxArrayString paths = ChooseFiles(*OpenFileDialog);
  if (paths.IsEmpty()) {
    return;
  }
  wxBusyCursor busy;
  // The worker lets the photo shown go before it reads the first file, and
  // reads that whole too: the window stays alive while it decodes, and
  // only takes the ready photo over.
  PhotoForView first = TakeShownPhoto();
  FreeImageView();
  undoHistory.Clear();
  ImagesGrid->ClearGrid();
  if (ImagesGrid->GetNumberRows() > 0) {
    ImagesGrid->DeleteRows(0, ImagesGrid->GetNumberRows());
  }
  OpenFilesWithProgress(this, ImagesGrid, paths, &first);
  ImagesGrid->AutoSize();
  if (ImagesGrid->GetNumberRows() > 0) {
    selectedRow = 0;
    ShowFileAsOpened(paths[0], std::move(first));
    EnableImageControls();
    UndoMenuItem->Enable(false);
    ImagePanel->Refresh();
  }
}

void QuenlorFrame::OnImagesGridSelectCell(wxGridEvent& event) {
  // The row already shown is not read again: that would throw away an
  // unsaved filter result together with its Undo history.
  const bool alreadyShown = event.GetRow() == selectedRow && displayedImageData != nullptr;
  if (event.Selecting() && !alreadyShown) {
    undoHistory.Clear();
    selectedRow = event.GetRow();
    const wxString path = ImagesGrid->GetCellValue(selectedRow, 1);
    if (!path.empty()) {
      wxBusyCursor busy;
      ShowImageFile(path);
      ImagePanel->Refresh();
    }
  }
  event.Skip();
}

bool QuenlorFrame::AddImage(const wxString& path) {
  FreeImageView();
  undoHistory.Clear();
  const bool appended = AppendImageRow(ImagesGrid, CreateThumbnailImage(FileSystemPath(path).c_str()), path);
  if (ImagesGrid->GetNumberRows() > 0) {
    // The new row is the one shown, so that Close removes it; the grid's
    // cursor goes there too. Without a row of its own (memory ran out) the
    // photo is shown with no row to close.
    selectedRow = appended ? ImagesGrid->GetNumberRows() - 1 : -1;
    // A photo of the camera's size, read here: the camera's dialog that
    // adds it stays as it is, without a progress dialog over it.
    ShowFileAsOpened(path, ReadPhotoForView(FileSystemPath(path)));
    if (appended) ImagesGrid->SetGridCursor(selectedRow, 1);
    EnableImageControls();
    UndoMenuItem->Enable(false);
    ImagePanel->Refresh();
  }
  return true;
}

void QuenlorFrame::OnCloseFile(wxCommandEvent& /*event*/) {
  FreeImageView();
  undoHistory.Clear();
  ImagePanel->ClearBackground();
  SizeImagePanel(wxSize(0, 0));
  ImageScrolledWindow->Scroll(0, 0);
  UndoMenuItem->Enable(false);
  // The row of the photo shown, and no other; when the photo shown has no
  // row (AddImage found no memory for one), no row goes.
  const int closed = selectedRow;
  selectedRow = -1;
  if (closed >= 0 && closed < ImagesGrid->GetNumberRows()) {
    // Deleting the last row moves the grid's cursor up and reports that as
    // a selection, which would show that row's photo before the choice
    // below.
    wxEventBlocker quiet(ImagesGrid, wxEVT_GRID_SELECT_CELL);
    ImagesGrid->DeleteRows(closed, 1);
  }
  if (ImagesGrid->GetNumberRows() > 0) {
    // The view shows what is open: the photo that took the closed one's
    // row, or the one before it when the last row went. The grid's cursor
    // goes there too; its selection finds the photo shown already.
    selectedRow = std::clamp(closed, 0, ImagesGrid->GetNumberRows() - 1);
    wxBusyCursor busy;
    ShowImageFile(ImagesGrid->GetCellValue(selectedRow, 1));
    ImagesGrid->SetGridCursor(selectedRow, 1);
  } else {
    for (wxWindow* window : std::initializer_list<wxWindow*>{
             FilterImageButton, FilterAllImagesButton, ZoomSlider, ZoomPercentageStaticText,
             StandardFilterToggleButton, IterativeFilterToggleButton, StackFilterToggleButton,
             NLMeansFilterToggleButton}) {
      window->Disable();
    }
    SaveMenuItem->Enable(false);
    SaveAsMenuItem->Enable(false);
    CloseFileMenuItem->Enable(false);
    // Unticked without its handler: the timer's ticks find it unticked.
    PreviewCheckBox->SetValue(false);
    EndCompareView();
    MetaDataGrid->ClearGrid();
    if (MetaDataGrid->GetNumberRows() > 0) {
      MetaDataGrid->DeleteRows(0, MetaDataGrid->GetNumberRows());
    }
    currentPath.clear();
  }
  // Nothing else repaints the whole view: while "preview" is ticked it does
  // not even erase its background, and the closed photo and the preview's
  // frame would stay on the screen.
  ImagePanel->Refresh();
}

void QuenlorFrame::OnSave(wxCommandEvent& /*event*/) {
  if (currentPath.empty() || displayedImage == nullptr || !displayedImage->IsOk()) {
    return;
  }
  // The toolkit's writer, chosen by the extension; the file is replaced only
  // after a complete write. A failure is said, never passed off as a save.
  const wxImage& image = *displayedImage;
  const std::string target = FileSystemPath(currentPath);
  if (!WriteWithProgress(this, [&image, &target] { return SaveImageWithToolkitWriter(image, target.c_str()); })) {
    ShowMessage(_("Can not save the image"), _("Error"), wxOK | wxICON_ERROR, this);
  }
}

void QuenlorFrame::OnSaveAs(wxCommandEvent& /*event*/) {
  const wxArrayString chosen = ChooseFiles(*SaveFileDialog);
  if (chosen.IsEmpty()) {
    return;
  }
  const wxString name = wxFileName(chosen[0]).GetFullName().Lower();
  const std::string target = FileSystemPath(chosen[0]);
  bool saved = false;
  if (displayedImageData != nullptr && displayedImage != nullptr && displayedImage->IsOk() && !target.empty()) {
    // The quality is asked here, before the write: a dialog belongs to the
    // GUI thread.
    int quality = 100;
    bool qualityChosen = true;
    if (wxMatchWild("*.jpg", name, false)) {
      quality = 90;
      qualityChosen = AskJpegQuality(this, &quality) == wxID_OK;
    }
    ImageData* holder = displayedImageData.get();
    saved = qualityChosen && WriteWithProgress(this, [holder, &target, quality] {
              return SaveImageFile(holder, target.c_str(), quality);
            });
  }
  if (saved) {
    ShowMessage(_("Image saved successfully"), _("Image saved"), wxOK, this);
  } else {
    ShowMessage(_("Can not save the image"), _("Error"), wxOK | wxICON_ERROR, this);
  }
}

void QuenlorFrame::OnUndo(wxCommandEvent& /*event*/) {
  if (const UndoSnapshot* last = undoHistory.LastSnapshot()) {
    // The file is read before anything is let go, on a worker while the
    // window stays alive. When it cannot be read whole, as the image it
    // kept (a cleaner of the temporary folder removed it or cut it short),
    // the shown image and the entry stay: a made-up picture must never
    // replace the photo, nor be saved over it.
    wxImage earlier;
    if (displayedImage != nullptr) {
      wxBusyCursor busy;
      const std::string fileName = FileSystemPath(last->path);
      const UndoSnapshot written = *last;
      RunOneStepWithProgress(this, _("Please wait, bringing back the earlier image"),
                             [&earlier, &fileName, &written] { earlier = TakeBackUndoSnapshot(fileName, written); });
    }
    if (!earlier.IsOk()) {
      ShowMessage(_("Undo failed: the copy of the earlier image can no longer be read, so the image stays as it is."),
                  _("Error"), wxOK | wxICON_ERROR, this);
      return;
    }
    // Only the pixels come back: the holder keeps the photograph's own tags
    // and EXIF, which the Undo file (a plain bitmap) does not carry, so that
    // saving after Undo still writes them.
    *displayedImage = earlier;
    undoHistory.RemoveLast();
    ShowChangedImage();
  }
  if (!undoHistory.HasItems()) {
    UndoMenuItem->Enable(false);
    EndCompareView();
  }
  Refresh(true);
}
