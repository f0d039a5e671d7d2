// The game library; its classes arrive one file pair at a time.
